#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// A value or a refusal: every routine that can refuse what it was given
// answers with a Result. The refusal carries its reasons in words fit for
// the operator, one message box each.
namespace kx {

struct Refusal {
    QStringList reasons;
};

inline Refusal Refuse(const QString& reason) { return Refusal{{reason}}; }
inline Refusal Refuse(const QStringList& reasons) { return Refusal{reasons}; }

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Refusal refusal) : m_reasons(std::move(refusal.reasons)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T valueOr(T fallback) const { return m_value.value_or(std::move(fallback)); }

    // The first reason: the whole message when there is one.
    QString refusal() const { return m_reasons.value(0); }
    const QStringList& reasons() const { return m_reasons; }

private:
    std::optional<T> m_value;
    QStringList m_reasons;
};

// Success, or a refusal: for routines that give no value.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Refusal refusal) : m_reasons(std::move(refusal.reasons)), m_refused(true) {}

    bool ok() const { return !m_refused; }
    explicit operator bool() const { return ok(); }
    QString refusal() const { return m_reasons.value(0); }
    const QStringList& reasons() const { return m_reasons; }

private:
    QStringList m_reasons;
    bool m_refused = false;
};

using Status = Result<void>;

} // namespace kx

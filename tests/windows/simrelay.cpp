// kx7300e-sim.exe: the simulator as the Windows tests see it under Wine.
//
// The simulator needs a pseudo-terminal, so it runs natively beside Wine.
// This relay takes the simulator's command line, gives it with Windows paths
// turned into Unix ones to the host script named by KX_WINE_SIM_HOST (a Unix
// command line: scripts/wine-sim-host.sh with its arguments), and then
// behaves as the simulator to the test: the simulator's output on standard
// output, its exit code as its own. The test ends it as it ends the
// simulator: the close request that QProcess::terminate() posts stops the
// simulator; when the relay is killed instead, the host sees its heartbeat
// stop and ends the simulator too.
//
// The two sides talk through files in a session folder:
//   args   the arguments, one a line (UTF-8), written by the relay
//   alive  touched by the relay about every 100 ms
//   go     made by the host once the COM port names the simulator's terminal
//   out    the simulator's standard output, as it comes
//   stop   made by the relay: end the simulator
//   exit   the simulator's exit code, made by the host when it has ended
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using UnixName = char*(CDECL*)(const wchar_t*);

// The Unix name of a Windows path, through Wine's kernel32.
std::string UnixPath(const std::wstring& path)
{
    static const auto toUnix = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!toUnix)
        return {};
    char* name = toUnix(path.c_str());
    if (!name)
        return {};
    std::string unix(name);
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

std::string Utf8(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

bool IsWindowsPath(const std::wstring& arg)
{
    return arg.size() >= 3 && iswalpha(arg[0]) && arg[1] == L':' && (arg[2] == L'\\' || arg[2] == L'/');
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteWhole(const std::wstring& path, const std::string& bytes)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ReadWhole(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "kx7300e-sim relay: %s\n", what);
    return 70;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const wchar_t* hostCommand = _wgetenv(L"KX_WINE_SIM_HOST");
    if (!hostCommand || !*hostCommand)
        return Fail("KX_WINE_SIM_HOST is not set (scripts/package-windows.sh --test sets it)");

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring session = std::wstring(temp) + L"kx7300e-sim-" + std::to_wstring(GetCurrentProcessId())
        + L"-" + std::to_wstring(GetTickCount64());
    if (!CreateDirectoryW(session.c_str(), nullptr))
        return Fail("cannot make the session folder");
    const std::string unixSession = UnixPath(session);
    if (unixSession.empty())
        return Fail("not under Wine: no Unix name for the session folder");

    std::string args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        args += IsWindowsPath(arg) ? UnixPath(arg) : Utf8(arg);
        args += '\n';
    }
    WriteWhole(session + L"\\args", args);
    WriteWhole(session + L"\\alive", "1");

    std::wstring command = std::wstring(hostCommand) + L" \"";
    for (const char c : unixSession)
        command += wchar_t(static_cast<unsigned char>(c));
    command += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return Fail("cannot start KX_WINE_SIM_HOST");
    if (started.hProcess)
        CloseHandle(started.hProcess);
    if (started.hThread)
        CloseHandle(started.hThread);

    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    size_t relayed = 0;
    bool stopAsked = false;
    DWORD lastBeat = GetTickCount();
    for (;;) {
        // A close request (QProcess::terminate) ends the simulator.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if ((message.message == WM_CLOSE || message.message == WM_QUIT) && !stopAsked) {
                WriteWhole(session + L"\\stop", "");
                stopAsked = true;
            }
        }
        if (GetTickCount() - lastBeat >= 100) {
            WriteWhole(session + L"\\alive", "1");
            lastBeat = GetTickCount();
        }
        const bool ended = Exists(session + L"\\exit");
        if (Exists(session + L"\\go")) {
            const std::string text = ReadWhole(session + L"\\out");
            if (text.size() > relayed) {
                DWORD written = 0;
                WriteFile(out, text.data() + relayed, DWORD(text.size() - relayed), &written, nullptr);
                relayed = text.size();
            }
        }
        if (ended) {
            const int code = std::atoi(ReadWhole(session + L"\\exit").c_str());
            const wchar_t* names[] = {L"args", L"alive", L"go", L"out", L"err", L"stop", L"exit"};
            for (const wchar_t* name : names)
                DeleteFileW((session + L"\\" + name).c_str());
            RemoveDirectoryW(session.c_str());
            return code;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

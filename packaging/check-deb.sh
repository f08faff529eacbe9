#!/usr/bin/env bash
# check-deb.sh <CPackConfig.cmake> <package> <version> <application id>
#
# Makes the Debian package from an already built tree in a folder of its own,
# unpacks it and checks what apt and a desktop see of it: the control fields,
# both programs, and the desktop entry, icon and metadata, each valid and
# naming the others by the application id; and what lintian says of it, and
# the changelog's version. Reports every fault it finds.
set -euo pipefail
config=$1 package=$2 version=$3 id=$4

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli xmllint lintian; do
  command -v "$tool" >/dev/null || { echo "$tool is missing; scripts/install-deps.sh installs it" >&2; exit 1; }
done

work="$(mktemp -d -t kx7300e-deb.XXXXXX)"
trap 'rm -rf "$work"' EXIT
faults=0
fault() { echo "FAULT: $*" >&2; faults=$((faults + 1)); }

if ! cpack --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
deb="$work/out/${package}_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "cpack made no $(basename "$deb"); it made: $(cd "$work/out" && ls -- *.deb 2>/dev/null)" >&2
  exit 1
fi

# Control fields: what apt installs by, and the libraries dpkg-shlibdeps found.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fault "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fault "Version is '$(field Version)'"
depends="$(field Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6charts6 qt6-translations-l10n; do
  grep -qx "$lib" <<<"$depends" || fault "Depends lacks $lib: '$(field Depends)'"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"

# The programs.
for program in kx7300e-tool kx7300e-sim kx7300e-cli; do
  [ -f "$root/usr/bin/$program" ] && [ -x "$root/usr/bin/$program" ] || fault "usr/bin/$program is missing or not executable"
done
"$root/usr/bin/kx7300e-sim" --help >/dev/null 2>&1 || fault "the packaged kx7300e-sim does not run"
"$root/usr/bin/kx7300e-cli" --version >/dev/null 2>&1 || fault "the packaged kx7300e-cli does not run"
[ -f "$share/man/man1/kx7300e-cli.1.gz" ] || fault "the manual page of kx7300e-cli is missing"

# The desktop entry: valid, starting a packaged program, with the packaged icon.
desktop="$share/applications/$id.desktop"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" >&2 || fault "$id.desktop is not valid"
  entry() { sed -n "s/^$1=//p" "$desktop"; }
  exec_program="$(entry Exec | cut -d' ' -f1)"
  [ -x "$root/usr/bin/$exec_program" ] || fault "Exec=$(entry Exec) is no packaged program"
  [ "$(entry Icon)" = "$id" ] || fault "Icon=$(entry Icon), not $id"
  grep -q '^Name\[zh_CN\]=' "$desktop" || fault "$id.desktop has no Chinese name"
else
  fault "usr/share/applications/$id.desktop is missing"
fi

# The icon: well-formed SVG.
icon="$share/icons/hicolor/scalable/apps/$id.svg"
if [ -f "$icon" ]; then
  if xmllint --noout "$icon"; then
    [ "$(xmllint --xpath 'namespace-uri(/*)' "$icon")" = "http://www.w3.org/2000/svg" ] \
      || fault "$id.svg is XML but no SVG"
  else
    fault "$id.svg is not well-formed"
  fi
else
  fault "usr/share/icons/hicolor/scalable/apps/$id.svg is missing"
fi

# The metadata: valid, for this id, launching the packaged desktop entry,
# providing packaged programs, its newest release this version.
metainfo="$share/metainfo/$id.metainfo.xml"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" >&2 || fault "$id.metainfo.xml is not valid"
  query() { xmllint --xpath "$1" "$metainfo" 2>/dev/null || true; }
  [ "$(query 'string(/component/id)')" = "$id" ] || fault "the metadata's id is not $id"
  launchable="$(query 'string(/component/launchable[@type="desktop-id"])')"
  [ -f "$share/applications/$launchable" ] || fault "launchable '$launchable' is not packaged"
  for program in $(query '/component/provides/binary/text()'); do
    [ -x "$root/usr/bin/$program" ] || fault "provided binary $program is not packaged"
  done
  release="$(query 'string(/component/releases/release[1]/@version)')"
  [ "$release" = "$version" ] \
    || fault "the newest release in $id.metainfo.xml is '$release', the package is $version: add a <release> for it"
else
  fault "usr/share/metainfo/$id.metainfo.xml is missing"
fi

# What Debian's checker says: no error, no warning (root is told it should
# not run it; that is no fault of the package).
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$work/lintian.log" >&2; then
  fault "lintian reports errors or warnings"
fi
# The changelog's newest entry is this version.
changelog="$root/usr/share/doc/$package/changelog.gz"
if [ -f "$changelog" ]; then
  [ "$(zcat "$changelog" | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')" = "$version" ] \
    || fault "the newest entry of packaging/debian/changelog is not $version: add one for it"
fi

if [ "$faults" -gt 0 ]; then
  echo "$faults fault(s) in $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): all checks passed"

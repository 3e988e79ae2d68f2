#!/usr/bin/env bash
# The Debian package, made by cpack from the build folder as it is (nothing is built again),
# unpacked into a scratch root and checked as a player's machine would use it: the installed
# program finds its data from where it was unpacked, runs headless and writes its save and log
# to the XDG folders; the menu entry, icons, metainfo and manual page are where desktops look.
# Usage: test_package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb="$(ls "$scratch"/out/seekwell_"$version"_*.deb 2>/dev/null | head -n1)"
[ -n "$deb" ] || fail "no seekwell_${version}_*.deb in $(ls "$scratch/out")"

# Depends: Debian's runtime libraries only (no -dev package, nothing unversioned from outside).
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer libsqlite3 libcurl4 libc6; do
  grep -Eq "(^|, )$lib[-0-9.]*( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
if grep -Eq -- '-dev( |,|$)' <<<"$depends"; then fail "Depends names a -dev package: $depends"; fi
# The system's copy of the font is the fallback for a damaged one in the data folder.
dpkg-deb -f "$deb" Recommends | grep -q fonts-wqy-microhei || fail "Recommends lacks fonts-wqy-microhei"
[ "$(dpkg-deb -f "$deb" Package)" = seekwell ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
exe="$root/usr/bin/seekwell"
[ -x "$exe" ] || fail "no usr/bin/seekwell"
[ -f "$root/usr/share/seekwell/GameConfig.config" ] || fail "no data in usr/share/seekwell"
[ -f "$root/usr/share/seekwell/fonts/wqy-microhei.ttc" ] || fail "no font in the data"
# Nothing outside /usr.
if dpkg-deb -c "$deb" | awk '{print $6}' | grep -Ev '^\./(usr/.*)?$'; then fail "files outside /usr"; fi

# The menu entry runs the installed program and shows the installed icon.
desktop="$root/usr/share/applications/net.korvix.seekwell.desktop"
desktop-file-validate "$desktop" || fail "desktop entry"
exec_cmd="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[ -x "$root/usr/bin/$exec_cmd" ] || fail "Exec=$exec_cmd is not in usr/bin"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
for size in 48 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  # PNG width and height: big-endian at bytes 16..23.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "icon $size is ${w}x${h}"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
appstreamcli validate --no-net "$root/usr/share/metainfo/net.korvix.seekwell.metainfo.xml" || fail "metainfo"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/net.korvix.seekwell.metainfo.xml" ||
  fail "metainfo release is not $version"
man="$(zcat "$root/usr/share/man/man6/seekwell.6.gz")"
grep -q '^\.TH SEEKWELL 6' <<<"$man" || fail "manual page header"
grep -q '^\\fB\\-\\-save\\-dir DIR\\fR' <<<"$man" || fail "manual page lacks --save-dir"
[ -f "$root/usr/share/doc/seekwell/copyright" ] || fail "no copyright file"

# The unpacked program, run from its scratch root as a player would (no --data): its version,
# then a short headless game with the save and the log in the XDG folders.
[ "$("$exe" --version)" = "seekwell $version" ] || fail "--version says '$("$exe" --version)'"
home="$scratch/home"
mkdir -p "$home"
env -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" SDL_AUDIODRIVER=dummy \
  "$exe" --headless --frames 30 --seed 1 >"$scratch/run.log" 2>&1 || { cat "$scratch/run.log"; fail "headless run"; }
log="$home/.local/state/seekwell/output.log"
[ -f "$log" ] || { cat "$scratch/run.log"; fail "no output.log in ~/.local/state/seekwell"; }
grep -q "data: $root/usr/share/seekwell " "$log" || { cat "$log"; fail "the data folder was not found beside the program"; }
grep -q "seekwell $version\|\] $version " "$log" || { cat "$log"; fail "the log does not name the version"; }
[ -f "$home/.local/share/seekwell/prefs.db" ] || fail "no prefs.db in ~/.local/share/seekwell"
grep -q "cfg loaded" "$log" || { cat "$log"; fail "the installed game did not load its configuration"; }
if grep -Ei "cannot (read|load|open)" "$log"; then fail "the installed game could not read its data"; fi
echo "package test passed: $(basename "$deb")"

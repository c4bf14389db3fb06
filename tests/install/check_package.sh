#!/usr/bin/env bash
# Makes the Debian package from a finished build, unpacks it into an empty root and checks that
# it holds both programs, the desktop entry, the icon and the manual page, that it declares its
# library dependencies, and that the packaged kbank runs.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/out/*.deb)"
root="$work/root"
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"

for f in usr/bin/kbank usr/bin/kbank-manager usr/share/applications/kbank-manager.desktop \
         usr/share/icons/hicolor/scalable/apps/kbank-manager.svg usr/share/man/man1/kbank.1; do
  [ -e "$root/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libssl3; do
  case "$depends" in *"$lib"*) ;; *) echo "Depends lacks $lib: $depends"; exit 1 ;; esac
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/kbank-manager.desktop"
fi
grep -q '^\.TH KBANK' "$root/usr/share/man/man1/kbank.1" || { echo "man page has no title"; exit 1; }

help="$("$root/usr/bin/kbank" --help)"
case "$help" in *verify*) ;; *) echo "packaged kbank --help lacks its commands: $help"; exit 1 ;; esac
"$root/usr/bin/kbank" --version
echo "package $(basename "$deb") installs: $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"

#!/usr/bin/env bash
# Makes the Debian package from an already built tree (the one the tests run
# in) into a temporary folder and checks it as a user's system would see it:
# the file list, the programs finding their library through RUNPATH once
# unpacked, the control fields and dependencies, the desktop entry, the
# AppStream metadata and the manual pages. Installs nothing.
# Usage: package_test.sh BUILD_DIR VERSION
set -uo pipefail

build=$1
version=$2
arch=$(dpkg --print-architecture)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset LD_LIBRARY_PATH

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps readelf desktop-file-validate appstreamcli man gzip; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack did not make the package" >&2
  exit 1
fi
grep -i "warning" "$tmp/cpack.log" >&2 && fail "cpack or dpkg-shlibdeps warned (above)"

deb="$tmp/out/vitrelle_${version}_${arch}.deb"
[[ -f $deb ]] || { ls -l "$tmp/out" >&2; echo "FAIL: no $deb" >&2; exit 1; }
root="$tmp/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x" >&2; exit 1; }

# --- The file list: exactly these files, owned by root, nothing else.
listing=$(dpkg-deb -c "$deb")
awk '$2 != "root/root" { print }' <<<"$listing" | grep . >&2 && fail "entries not owned by root/root (above)"
actual=$(awk '$1 ~ /^-/ { print $NF }' <<<"$listing" | sed 's|^\./|/|' | sort)
library=$(grep -E '^/usr/lib/([^/]+/)?vitrelle/libvitrelle_app\.so$' <<<"$actual")
[[ -n $library ]] || fail "no /usr/lib/[<multiarch>/]vitrelle/libvitrelle_app.so in the package"
libdir=$(dirname "$library")
expected=$(sort <<EOF2
/usr/bin/vitrelle
/usr/bin/vitrelle-cli
$library
$libdir/libvitrelle_ui.so
/usr/share/applications/vitrelle.desktop
/usr/share/doc/vitrelle/copyright
/usr/share/icons/hicolor/scalable/apps/vitrelle.svg
/usr/share/icons/hicolor/48x48/apps/vitrelle.png
/usr/share/icons/hicolor/128x128/apps/vitrelle.png
/usr/share/icons/hicolor/256x256/apps/vitrelle.png
/usr/share/man/man1/vitrelle.1.gz
/usr/share/man/man1/vitrelle-cli.1.gz
/usr/share/metainfo/org.vitrelle.Vitrelle.metainfo.xml
EOF2
)
if [[ $actual != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$actual") >&2
  fail "the package's files differ from the expected list (< expected, > packaged)"
fi

# --- The programs find their library in the unpacked tree, through a RUNPATH
# relative to themselves, and start.
for program in vitrelle vitrelle-cli; do
  binary="$root/usr/bin/$program"
  [[ -x $binary ]] || { fail "$program is not executable"; continue; }
  runpath=$(readelf -d "$binary" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [[ $runpath == "\$ORIGIN/../$(dirname "${library#/usr/}")" ]] ||
    fail "$program: RUNPATH is '$runpath', not \$ORIGIN/../$(dirname "${library#/usr/}")"
  resolved=$(ldd "$binary" | awk '$1 == "libvitrelle_app.so" { print $3 }')
  [[ -n $resolved && $(realpath "$resolved") == "$root$library" ]] || fail "$program: libvitrelle_app.so resolves to '$resolved', not $root$library"
  ldd "$binary" | grep "not found" >&2 && fail "$program: libraries not found (above)"
done
# The windowed program finds the screens' library beside the application's;
# the command-line program loads neither it nor Qt Widgets.
resolved=$(ldd "$root/usr/bin/vitrelle" | awk '$1 == "libvitrelle_ui.so" { print $3 }')
[[ -n $resolved && $(realpath "$resolved") == "$root$libdir/libvitrelle_ui.so" ]] ||
  fail "vitrelle: libvitrelle_ui.so resolves to '$resolved', not $root$libdir/libvitrelle_ui.so"
ldd "$root/usr/bin/vitrelle-cli" | grep -E "libvitrelle_ui|libQt6Widgets" >&2 &&
  fail "vitrelle-cli loads the screens or Qt Widgets (above)"
help=$("$root/usr/bin/vitrelle-cli" --help) || fail "the unpacked vitrelle-cli --help failed"
grep -q "^Usage:" <<<"$help" || fail "the unpacked vitrelle-cli --help printed no usage"

# --- Control fields: the version is the project's, the dependencies name the
# Qt 6 libraries and libzip (3MF packages) the programs link, and the plugins
# Qt loads at run time.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vitrelle ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == graphics ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ -z $(field Homepage) ]] || fail "a Homepage is set though the project has none"
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 3 ]] || fail "the Description has no long text: $description"
depends=$(field Depends)
echo "Depends: $depends"
depends_names=$(sed 's/ ([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-image-formats-plugins libqt6svg6 libzip4 zlib1g; do
  grep -qxF "$package" <<<"$depends_names" || fail "Depends does not name $package"
done
grep -q "vitrelle" <<<"$depends" && fail "Depends names a package of our own library: $depends"
grep -q "qt6-translations-l10n" <<<"$(field Recommends)" || fail "Recommends does not name qt6-translations-l10n"

# --- The desktop entry and the AppStream metadata validate, and agree.
desktop="$root/usr/share/applications/vitrelle.desktop"
metainfo="$root/usr/share/metainfo/org.vitrelle.Vitrelle.metainfo.xml"
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $out ]]; then
  fail "desktop-file-validate: $out"
fi
grep -qx "Icon=vitrelle" "$desktop" || fail "the desktop entry's icon is not vitrelle"
grep -qx "Exec=vitrelle" "$desktop" || fail "the desktop entry does not start vitrelle"
# The component id is a reverse domain name; the desktop file keeps the name the
# window announces itself by ("vitrelle"), joined to it by the launchable.
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  fail "appstreamcli validate: $out"
fi
grep -q "<id>org.vitrelle.Vitrelle</id>" "$metainfo" || fail "the AppStream id is not org.vitrelle.Vitrelle"
grep -q '<launchable type="desktop-id">vitrelle.desktop</launchable>' "$metainfo" || fail "no launchable vitrelle.desktop"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "no OARS 1.1 content rating"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the newest AppStream release is '$newest', not the package's $version"
for binary in $(grep -o '<binary>[^<]*</binary>' "$metainfo" | sed 's/<[^>]*>//g'); do
  [[ -x $root/usr/bin/$binary ]] || fail "the metadata provides $binary, which is not in /usr/bin"
done

# --- Icons: the PNG sizes are PNG pictures of their size.
for size in 48 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/vitrelle.png"
  head=$(od -An -tx1 -N24 "$png" 2>/dev/null | tr -d ' \n')
  [[ ${head:0:16} == 89504e470d0a1a0a ]] || { fail "$png is not a PNG"; continue; }
  [[ $((16#${head:32:8})) == "$size" && $((16#${head:40:8})) == "$size" ]] || fail "$png is not ${size}x${size}"
done

# --- Manual pages: gzipped, render without a warning, and the command-line
# program's page names every option its --help lists.
for page in vitrelle vitrelle-cli; do
  man_file="$root/usr/share/man/man1/$page.1.gz"
  gzip -t "$man_file" || { fail "$page.1.gz is not gzip"; continue; }
  warnings=$(MANWIDTH=80 man --warnings -l "$man_file" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page.1 renders with warnings: $warnings"
  zcat "$man_file" | grep -q "^\.TH ${page^^} 1 .*$version" || fail "$page.1 has no section 1 title with version $version"
done
page_text=$(zcat "$root/usr/share/man/man1/vitrelle-cli.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
for option in $(grep -oE -- '--[a-z0-9]+' <<<"$help" | sort -u) -h; do
  grep -qe "$option" <<<"$page_text" || fail "the manual page of vitrelle-cli does not document $option"
done
for command in export render list; do
  grep -q "^\.B $command$" <<<"$page_text" || fail "the manual page of vitrelle-cli does not describe the command $command"
done

size=$(stat -c %s "$deb")
echo "package: $(basename "$deb"), $size bytes"
if ((failures)); then
  echo "$failures failed" >&2
  exit 1
fi
echo "package checks passed"

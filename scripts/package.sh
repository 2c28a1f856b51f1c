#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage -b in a copy of the tree, and puts the .deb
# into OUT (default: dist/). The maintainer and the web addresses have no default: the project
# has no public home yet, so a package names only what its packager gives.
#
#   VELMAR_PACKAGE_MAINTAINER="Name <address>" scripts/package.sh [--from-build DIR] [OUT]
#
#   VELMAR_PACKAGE_MAINTAINER   required: the package's Maintainer and its changelog's signature
#   VELMAR_HOMEPAGE             optional: the package's Homepage and the AppStream homepage
#   VELMAR_BUG_TRACKER          optional: the AppStream bug tracker
#   VELMAR_SCREENSHOT_URL       optional: the web folder that holds the screenshots (AppStream)
#   --from-build DIR            package a build folder of this tree that is built already,
#                               compiling nothing (its web addresses are those it was
#                               configured with); without it the package build compiles the
#                               program itself, as Debian's builders do.
# Two runs on the same tree give the same .deb, byte for byte: file dates and the archive's
# time stamps come from the changelog's date (SOURCE_DATE_EPOCH).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

from_build=
if [ "${1:-}" = --from-build ]; then
  from_build=$(cd "$2" && pwd)
  shift 2
fi
out=$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)

maintainer=${VELMAR_PACKAGE_MAINTAINER:-}
if [ -z "$maintainer" ]; then
  echo "package.sh: set VELMAR_PACKAGE_MAINTAINER=\"Name <address>\": a package needs a maintainer" >&2
  exit 2
fi
version=$(sed -nE 's/^project\(velmar VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
date=$(sed -nE 's/^set\(VELMAR_RELEASE_DATE_RFC2822 "(.*)"\)$/\1/p' "$root/CMakeLists.txt")

# A copy of the tree as git knows it (no build folders), under a name of its own, so the
# package's by-products (debian/velmar, the .changes and .buildinfo files) stay out of the tree.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
src=$stage/velmar-$version
mkdir "$src"
git -C "$root" ls-files -z --cached --others --exclude-standard |
  (cd "$root" && xargs -0 cp --parents -P -t "$src")

homepage=
[ -z "${VELMAR_HOMEPAGE:-}" ] || homepage="Homepage: $VELMAR_HOMEPAGE"
sed -e "s|@MAINTAINER@|$maintainer|" -e "s|@HOMEPAGE@|$homepage|" "$src/debian/control.in" |
  cat -s >"$src/debian/control"
sed -e "s|@MAINTAINER@|$maintainer|" -e "s|@VERSION@|$version|" -e "s|@DATE@|$date|" \
  "$src/debian/changelog.in" >"$src/debian/changelog"
rm "$src/debian/control.in" "$src/debian/changelog.in"

(cd "$src" && VELMAR_FROM_BUILD=$from_build dpkg-buildpackage -b -us -uc) >"$stage/build.log" 2>&1 ||
  { cat "$stage/build.log"; echo "package.sh: dpkg-buildpackage failed" >&2; exit 1; }
cp "$stage"/*.deb "$out"/
ls "$stage"/*.deb | xargs -n1 basename | sed "s|^|$out/|"

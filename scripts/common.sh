# Shared by ./run and ./test: install what is missing (as root), then configure and build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ESTORNOS_BUILD:-$ROOT/build}

# ensure_packages [PACKAGE...]: the packages named, or scripts/packages.txt when none is.
ensure_packages() {
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -eq 0 ] && mapfile -t wanted < "$ROOT/scripts/packages.txt"
  for pkg in "${wanted[@]}"; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root (apt-get install --no-install-recommends ${missing[*]}) or run this command as root." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build TARGET...: configures and builds those targets (every target when none is named).
build() {
  mkdir -p "$BUILD"
  echo "Building ${*:-everything} in $BUILD (log: $BUILD/build.log)"
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  if ! { cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ESTORNOS_CMAKE_ARGS:-} &&
         cmake --build "$BUILD" -j2 "${targets[@]}"; } >"$BUILD/build.log" 2>&1; then
    grep -E 'error|Error' "$BUILD/build.log" | head -40 >&2
    echo "Build failed; see $BUILD/build.log" >&2
    exit 1
  fi
}

# Shared by ./run and ./test: install what is missing (as root), then configure and build. Each
# step shows one line; its whole output goes to a log in the build folder, and when it fails the
# lines that say why are shown with the log's path (CI shows them in its own log).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ESTORNOS_BUILD:-$ROOT/build}

# step LABEL LOG COMMAND...: runs COMMAND with its output in LOG and shows "LABEL... ok"; when it
# fails, shows why and exits 1.
step() {
  local label=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  printf '%s... ' "$label"
  # In the background so that `set -e` holds inside COMMAND (an `if` would switch it off there).
  "$@" >"$log" 2>&1 </dev/null &
  if wait $!; then
    echo ok
    return 0
  fi
  echo falhou
  show_failure "$log" >&2
  exit 1
}

# show_failure LOG: the compiler's, CMake's and the package manager's errors where they stand
# above the log's end (with parallel jobs they may be far from it), then the log's last lines and
# its path.
show_failure() {
  local log=$1 tail=30 errors=': (fatal )?error:|CMake Error|^E: |undefined reference'
  local first total
  first=$(grep -nE -m 1 "$errors" "$log" | cut -d: -f1 || true)
  total=$(wc -l <"$log")
  if [ -n "$first" ] && [ "$first" -le $((total - tail)) ]; then
    echo "---- erros ----"
    grep -E -A6 -m 20 "$errors" "$log" || true
  fi
  echo "---- fim do registro ----"
  tail -n "$tail" "$log"
  echo "Registro completo: $log"
}

# ensure_packages [PACKAGE...]: the packages named, or scripts/packages.txt when none is.
ensure_packages() {
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -eq 0 ] && mapfile -t wanted < "$ROOT/scripts/packages.txt"
  for pkg in "${wanted[@]}"; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "Pacotes... ok"
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Faltam pacotes Debian: ${missing[*]}" >&2
    echo "Instale-os como root (apt-get install --no-install-recommends ${missing[*]}) ou rode este comando como root." >&2
    exit 1
  fi
  step "Pacotes (${#missing[@]} a instalar)" "$BUILD/packages.log" install_packages "${missing[@]}"
}

install_packages() {
  export DEBIAN_FRONTEND=noninteractive
  echo "Instalando: $*"
  apt-get update
  apt-get install -y --no-install-recommends "$@"
}

# build TARGET...: configures and builds those targets (every target when none is named).
build() {
  step "Compilando ${*:-tudo}" "$BUILD/build.log" configure_and_build "$@"
}

configure_and_build() {
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ESTORNOS_CMAKE_ARGS:-}
  cmake --build "$BUILD" -j2 "${targets[@]}"
}

# Sourced by ./test and ./run: installs the Debian packages the build needs, only when missing.
qm_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev clang llvm)

qm_missing_packages() {
  local p missing=()
  for p in "${qm_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  printf '%s\n' "${missing[@]}"
}

qm_install_missing() {
  local missing
  mapfile -t missing < <(qm_missing_packages | sed '/^$/d')
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# Warnings are errors under CI.
if [ -n "${CI:-}" ]; then export QM_WERROR=ON; else export QM_WERROR="${QM_WERROR:-OFF}"; fi

qm_build() {  # qm_build PRESET [TARGET...]: configure (picks up QM_WERROR and new files), build
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" --target "$@"
  else
    cmake --build --preset "$preset"
  fi
}

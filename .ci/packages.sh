# Sourced by .ci/run and .ci/cross: installs the Debian packages given,
# when there are any; a caller who is not root is told what to install.
#   install_missing PACKAGE...
install_missing() {
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing: $*; install them first (as root: apt-get install $*)" >&2
    return 1
  fi
  echo "installing: $*"
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"
}

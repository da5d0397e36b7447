# Sourced by .ci/run and .ci/cross: installs the Debian packages given,
# when there are any, on a machine where the caller is root.
#   install_missing PACKAGE...
install_missing() {
  [ $# -gt 0 ] || return 0
  echo "installing: $*"
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$@"
}

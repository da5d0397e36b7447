# Run by cpack once it has built the Debian package: gives the package's
# members (debian-binary, control.tar.*, data.tar.*) mode 0644 in the ar
# headers, as dpkg-deb writes them. cpack takes each member's mode from the
# file it wrote, so from the umask of whoever built the package; fixed,
# the package's bytes do not depend on it. The files inside the members
# already have fixed modes (CMakeLists.txt).
set(mode "100644  ")  # the ar header's mode field: 8 bytes, octal, padded
set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar_member_mode")
file(WRITE "${mode_file}" "${mode}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  # After the 8-byte magic, each member is a 60-byte header, its bytes,
  # and one byte of padding after an odd size. In a header the mode is at
  # byte 40 and the size, in decimal, at byte 48.
  set(at 8)
  while(at LESS size)
    file(READ "${package}" header OFFSET ${at} LIMIT 60)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${at}")
    endif()
    math(EXPR mode_at "${at} + 40")
    execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_at} count=8 conv=notrunc
                    INPUT_FILE "${mode_file}" OUTPUT_QUIET ERROR_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR at "${at} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_file}")

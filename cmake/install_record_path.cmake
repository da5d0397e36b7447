# Included by the install record's scripts and by uninstall.cmake: sets
# webpages_record to the record of the installs into the DESTDIR of this
# run, from the record of plain installs, RECORD. A staged install
# (DESTDIR=...) keeps a record of its own, so that `make uninstall
# DESTDIR=...` removes what the installs into that stage put there and
# nothing else, and a plain `make uninstall` leaves every stage alone.
if("$ENV{DESTDIR}" STREQUAL "")
  set(webpages_record "${RECORD}")
else()
  string(SHA256 webpages_stage_key "$ENV{DESTDIR}")
  string(SUBSTRING "${webpages_stage_key}" 0 16 webpages_stage_key)
  string(REGEX REPLACE "\\.txt$" "-${webpages_stage_key}.txt" webpages_record "${RECORD}")
endif()

# Installs the editor as a desktop application and describes its Debian package.
#
#   bin/pelko                      the launcher: the user's working folder, then the editor
#   libexec/pelko/pelko            the editor itself (it reads its files from the working folder)
#   share/pelko/                   the files a working folder starts with (PELKO_SHIPPED_FILES)
#   share/applications/, share/icons/hicolor/scalable/apps/, share/metainfo/
include(GNUInstallDirs)

# The identity desktops and software centres know the program by.
set(PELKO_APP_ID "org.pelko.Pelko")

# What the launcher copies into a new working folder, relative to share/: the phoneme and help
# files the program reads at start-up, the POV-Ray scene and the sample to start with.
set(PELKO_SHIPPED_FILES Phonem.txt Pelko.hlp lipsync.pov sample/hello.wav sample/hello.txt)
# The auto-key phoneme map, once the program has one.
if(EXISTS ${CMAKE_SOURCE_DIR}/share/Phonemap.txt)
  list(APPEND PELKO_SHIPPED_FILES Phonemap.txt)
endif()

set(PELKO_EDITOR_DIR ${CMAKE_INSTALL_LIBEXECDIR}/pelko)
set(PELKO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/pelko)

# The launcher finds the editor and the shipped files from where it is, so the installed tree
# can be moved (a temporary root, another prefix).
file(RELATIVE_PATH PELKO_BIN_TO_EDITOR /${CMAKE_INSTALL_BINDIR} /${PELKO_EDITOR_DIR}/pelko)
file(RELATIVE_PATH PELKO_BIN_TO_DATA /${CMAKE_INSTALL_BINDIR} /${PELKO_DATA_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelko.in ${CMAKE_BINARY_DIR}/packaging/pelko @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelko.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${PELKO_APP_ID}.desktop @ONLY)
# The release date of this version, not the day of the build.
set(PELKO_RELEASE_DATE "2026-12-22")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelko.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${PELKO_APP_ID}.metainfo.xml @ONLY)

install(TARGETS pelko RUNTIME DESTINATION ${PELKO_EDITOR_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/pelko DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(shipped ${PELKO_SHIPPED_FILES})
  get_filename_component(folder ${shipped} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/share/${shipped} DESTINATION ${PELKO_DATA_DIR}/${folder})
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PELKO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/pelko.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PELKO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# `cpack -G DEB` in the build folder writes pelko_<version>_<arch>.deb; its dependencies come
# from the shared libraries the editor links (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_PACKAGE_NAME pelko)
set(CPACK_PACKAGE_VENDOR "Pelko")
set(CPACK_PACKAGE_CONTACT "Pelko developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lip-sync editor for animators")
set(CPACK_PACKAGE_DESCRIPTION
    "Pelko shows a speech recording as an exposure sheet of frame cells: key mouth shapes \
(phonemes) onto the frames from the keyboard, watch a preview mouth follow the sound, and save \
a plain-text Xsheet that the shipped POV-Ray scene reads to animate a mouth.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Data the auto-key reads at run time, which no shared library names: the acoustic model and
# dictionary, and the phonemizer's voices.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pocketsphinx-en-us, espeak-ng-data")
# The rendering pipeline of the README, not the editor.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "povray, ffmpeg")
include(CPack)

# Installing the game like a Linux game, and its Debian package.
#
#   <prefix>/games/tumbaroo                    the game
#   <prefix>/libexec/tumbaroo/tumbaroo_glprobe the OpenGL probe it runs at start-up
#   <prefix>/share/tumbaroo/                   the generated pictures, sounds and font
#   <prefix>/share/applications/, metainfo/, icons/hicolor/, man/man6/, doc/tumbaroo/
#
# The game finds its data and its probe from its own place, by the relative
# paths of InstallLayout.cmake, so a tree staged with DESTDIR or moved elsewhere works as well.
# Nothing of the tests, the benchmarks or the data generator is installed.

set(TUMBAROO_ICON_SIZES 48 64 128 256)  # as the data generator draws them
set(TUMBAROO_APP_ID org.example.tumbaroo)
set(DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(DIST_OUT ${CMAKE_BINARY_DIR}/dist)

# Where the game looks for what.
target_compile_definitions(tumbaroo_app PRIVATE
    "TUMBAROO_BUILD_DIR=\"$<TARGET_FILE_DIR:tumbaroo>\""
    "TUMBAROO_BUILD_DATA_DIR=\"${TUMBAROO_DATA_DIR}\""
    "TUMBAROO_INSTALLED_DATA_DIR=\"${TUMBAROO_DATA_FROM_GAMES}\"")
target_compile_definitions(tumbaroo_platform_sdl PRIVATE
    "TUMBAROO_INSTALLED_HELPER_DIR=\"${TUMBAROO_HELPER_FROM_GAMES}\"")

# The desktop icons, drawn by the data generator; the man page and the
# changelog, compressed as Debian keeps them (no time stamp, so the same bytes
# on every build).
set(ICON_STAMP ${DIST_OUT}/icons/.generated)
add_custom_command(OUTPUT ${ICON_STAMP}
                   COMMAND tumbaroo_datagen --icons ${DIST_OUT}/icons
                   COMMAND ${CMAKE_COMMAND} -E touch ${ICON_STAMP}
                   DEPENDS tumbaroo_datagen
                   COMMENT "Drawing the desktop icons")
add_custom_command(OUTPUT ${DIST_OUT}/tumbaroo.6.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_OUT}
                   COMMAND gzip -9n -c ${DIST_DIR}/tumbaroo.6 > ${DIST_OUT}/tumbaroo.6.gz
                   DEPENDS ${DIST_DIR}/tumbaroo.6
                   COMMENT "Compressing the man page")
configure_file(${DIST_DIR}/changelog.in ${DIST_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${DIST_OUT}/changelog.gz
                   COMMAND gzip -9n -c ${DIST_OUT}/changelog > ${DIST_OUT}/changelog.gz
                   DEPENDS ${DIST_OUT}/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(tumbaroo_dist ALL
                  DEPENDS ${ICON_STAMP} ${DIST_OUT}/tumbaroo.6.gz ${DIST_OUT}/changelog.gz)

# Installed without debug information, as the package is (`make install` and
# `cmake --install` alike; the build tree keeps its own).
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS tumbaroo RUNTIME DESTINATION ${TUMBAROO_INSTALL_GAMESDIR})
install(TARGETS tumbaroo_glprobe RUNTIME DESTINATION ${TUMBAROO_INSTALL_HELPERDIR})
# The data files the generator made: pictures, sounds and the font. Anything
# else a run left in the build's data directory (a high-score table) stays.
install(DIRECTORY ${TUMBAROO_DATA_DIR}/ DESTINATION ${TUMBAROO_INSTALL_DATADIR}
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        FILES_MATCHING PATTERN "*.dds" PATTERN "*.tga" PATTERN "*.bmp" PATTERN "*.wav"
        PATTERN "*.dat")
install(FILES ${DIST_DIR}/${TUMBAROO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${DIST_DIR}/${TUMBAROO_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size ${TUMBAROO_ICON_SIZES})
    install(FILES ${DIST_OUT}/icons/${size}x${size}/tumbaroo.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${DIST_OUT}/tumbaroo.6.gz DESTINATION share/man/man6)
install(FILES ${DIST_DIR}/copyright ${DIST_OUT}/changelog.gz DESTINATION share/doc/tumbaroo)

# make package: a .deb with CPack.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumbaroo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tumbaroo developers <dev@tumbaroo.example.org>")
set(CPACK_PACKAGE_VENDOR "The Tumbaroo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: bounce two clowns off a seesaw into balloons")
set(CPACK_PACKAGE_DESCRIPTION
    "A seesaw at the bottom of the screen carries one clown on its lowered end\n\
while the other clown flies. Slide the seesaw with the mouse and flip it with a\n\
click so that the falling clown lands on the raised end and throws the other\n\
one up into the three rows of balloons. Row bonuses, six trick-shot medals,\n\
extra lives and a table of the twenty best scores.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tumbaroo.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialogs draw their text with one of these fonts (found through fontconfig).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-dejavu-core")
# On a Wayland desktop SDL draws the window's title bar and frame through
# libdecor, which needs one of its plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

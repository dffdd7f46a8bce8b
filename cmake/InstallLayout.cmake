# Where `make install` puts the game under its prefix (see Install.cmake);
# the game knows the relative paths, to find its data and helper from its own place.
set(TUMBAROO_INSTALL_GAMESDIR "games" CACHE STRING "Where the game goes, under the prefix")
set(TUMBAROO_INSTALL_DATADIR "share/tumbaroo" CACHE STRING "Where its data files go")
set(TUMBAROO_INSTALL_HELPERDIR "libexec/tumbaroo" CACHE STRING "Where its helper program goes")
file(RELATIVE_PATH TUMBAROO_DATA_FROM_GAMES "/prefix/${TUMBAROO_INSTALL_GAMESDIR}"
     "/prefix/${TUMBAROO_INSTALL_DATADIR}")
file(RELATIVE_PATH TUMBAROO_HELPER_FROM_GAMES "/prefix/${TUMBAROO_INSTALL_GAMESDIR}"
     "/prefix/${TUMBAROO_INSTALL_HELPERDIR}")


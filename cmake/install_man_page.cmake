# Run by `cmake --install` for each man page: writes the page with the paths
# of the prefix it is installed under (the --prefix given then, not the one
# configured), under the staging root DESTDIR, which only says where the
# files go and never appears in them. Set by the install rule before it:
#   rolvan_page       the page with the version in, its paths still to fill
#   rolvan_page_dir   the page's directory, relative to the prefix or absolute
#   rolvan_BINDIR, rolvan_DATADIR, rolvan_MANDIR
#                     the GNUInstallDirs directories, relative or absolute,
#                     that the page's @CMAKE_INSTALL_FULL_<DIR>@ name
#   rolvan_GAMEDIR    the game's directory (ROLVAN_GAME_DIR), that the page's
#                     @ROLVAN_GAME_FULL_DIR@ names
# The full path of a directory given relative to the prefix or absolute.
function(rolvan_full_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

rolvan_full_dir(CMAKE_INSTALL_FULL_BINDIR "${rolvan_BINDIR}")
rolvan_full_dir(CMAKE_INSTALL_FULL_DATADIR "${rolvan_DATADIR}")
rolvan_full_dir(CMAKE_INSTALL_FULL_MANDIR "${rolvan_MANDIR}")
rolvan_full_dir(ROLVAN_GAME_FULL_DIR "${rolvan_GAMEDIR}")
rolvan_full_dir(rolvan_page_full_dir "${rolvan_page_dir}")
get_filename_component(name "${rolvan_page}" NAME)
set(target "$ENV{DESTDIR}${rolvan_page_full_dir}/${name}")
message(STATUS "Installing: ${target}")
configure_file("${rolvan_page}" "${target}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")

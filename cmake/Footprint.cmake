# How the three programs are linked. FLTK and the C++ runtime are linked into the executables:
# as shared libraries their relocated data and the pages touched to resolve them cost a running
# clock about 1.6 MB of resident memory, more than the code it uses of them (docs/benchmarks.md).
option(LUMATICK_STATIC_TOOLKIT "Link FLTK and the C++ runtime into the programs" ON)

if(LUMATICK_STATIC_TOOLKIT AND TARGET fltk)
  set(_lumatick_multiarch_dirs /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib)
  find_file(LUMATICK_FLTK_ARCHIVE libfltk.a PATHS ${_lumatick_multiarch_dirs} NO_DEFAULT_PATH)
  # What the archive needs (fltk-config --ldstaticflags); Debian ships some only with their soname.
  set(_lumatick_fltk_deps)
  foreach(_lib Xrender Xcursor Xfixes Xext Xft fontconfig Xinerama X11)
    find_library(LUMATICK_LIB_${_lib} NAMES ${_lib} lib${_lib}.so.1 lib${_lib}.so.2 lib${_lib}.so.6
                 PATHS ${_lumatick_multiarch_dirs})
    if(LUMATICK_LIB_${_lib})
      list(APPEND _lumatick_fltk_deps ${LUMATICK_LIB_${_lib}})
    else()
      set(LUMATICK_FLTK_ARCHIVE LUMATICK_FLTK_ARCHIVE-NOTFOUND)
    endif()
  endforeach()
  if(LUMATICK_FLTK_ARCHIVE)
    add_library(lumatick_fltk_static STATIC IMPORTED)
    set_target_properties(lumatick_fltk_static PROPERTIES
      IMPORTED_LOCATION "${LUMATICK_FLTK_ARCHIVE}"
      INTERFACE_LINK_LIBRARIES "${_lumatick_fltk_deps};${CMAKE_DL_LIBS};m")
    # lumatick_x11 names the shared toolkit; the programs get the archive in its place.
    get_target_property(_lumatick_x11_links lumatick_x11 INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM _lumatick_x11_links REPLACE "^fltk$" lumatick_fltk_static)
    set_property(TARGET lumatick_x11 PROPERTY INTERFACE_LINK_LIBRARIES "${_lumatick_x11_links}")
    # The sanitizers' runtimes take the C++ runtime's allocation calls only from its shared library.
    if(NOT LUMATICK_SANITIZE)
      foreach(_program Lumatick Lumatick2 Lumatick3)
        target_link_options(${_program} PRIVATE -static-libstdc++ -static-libgcc)
      endforeach()
    endif()
  else()
    message(STATUS "libfltk.a or one of its libraries not found: the programs link the shared FLTK")
  endif()
endif()

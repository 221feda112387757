# The Debian packages, one a component. Dependencies on other distributions' packages come from
# the binaries (dpkg-shlibdeps); only those between our own packages are written here, because
# pellandor binds the library at run time and the launcher starts dravlin-sim, which no binary shows.
set(DRAVLIN_DEB_RELEASE 1)
set(DRAVLIN_DEB_VERSION ${PROJECT_VERSION}-${DRAVLIN_DEB_RELEASE})
set(DRAVLIN_MAINTAINER "Dravlin workbench developers <workbench@dravlin.invalid>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravlin-workbench)
set(CPACK_PACKAGE_VENDOR "Dravlin workbench developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${DRAVLIN_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DRAVLIN_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DRAVLIN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://dravlin.invalid/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Control files with the modes Debian's own tools give them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libdravlin1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
string(CONCAT CPACK_COMPONENT_LIBRARY_DESCRIPTION
    "driver library for Dravlin fiscal cash registers\n"
    "libDravlin drives a Dravlin fiscal cash register on a serial port from a\n"
    "point-of-sale program: receipts, payments, articles, tax rates, the logo\n"
    "and the advertising lines, through a C interface.")
# A shlibs file, so that programs built against the library depend on it; only files with a
# SONAME get an entry, so the other packages have none. The trigger runs ldconfig once for every
# library installed; CPack still writes its own ldconfig calls too (see lintian/libdravlin1).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libdravlin-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libdravlin1 (= ${DRAVLIN_DEB_VERSION})")
string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "driver library for Dravlin fiscal cash registers - development files\n"
    "Dravlin.h, the library's manual as a C header, with the files to link\n"
    "libDravlin through pkg-config (dravlin) or CMake (find_package(Dravlin),\n"
    "target Dravlin::Dravlin).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME dravlin-tools)
string(CONCAT CPACK_COMPONENT_TOOLS_DESCRIPTION
    "virtual Dravlin fiscal cash register and command-line tools\n"
    "dravlin-sim is a virtual Dravlin fiscal cash register on a pseudo-terminal,\n"
    "with its state, status codes, busy periods, line speed and faults. It prints\n"
    "its paper roll and display. Programs of the register's protocol run on it\n"
    "with no register on the desk.")

set(CPACK_DEBIAN_WORKBENCH_PACKAGE_NAME dravlin-workbench)
set(CPACK_DEBIAN_WORKBENCH_PACKAGE_DEPENDS
    "libdravlin1 (= ${DRAVLIN_DEB_VERSION}), dravlin-tools (= ${DRAVLIN_DEB_VERSION})")
string(CONCAT CPACK_COMPONENT_WORKBENCH_DESCRIPTION
    "tester and demo point of sale for Dravlin fiscal cash registers\n"
    "trelvanda, the engineer's tester, speaks the register's serial protocol\n"
    "itself and opens a screen for every function of the register. pellandor, a\n"
    "demo point of sale, sells through the libDravlin driver library.\n"
    "dravlin-start runs either on the real port or on the virtual register.")

set(CPACK_COMPONENTS_ALL library development tools)
if(TARGET trelvanda AND TARGET pellandor)
  list(APPEND CPACK_COMPONENTS_ALL workbench)
endif()

# Each package's copyright and changelog, which Debian expects in /usr/share/doc/<package>.
string(TIMESTAMP DRAVLIN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(doc ${CMAKE_CURRENT_BINARY_DIR}/doc/${package})
  configure_file(changelog.in ${doc}/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${doc}/changelog.Debian.gz
                     COMMAND gzip -9 -n -c ${doc}/changelog.Debian > ${doc}/changelog.Debian.gz
                     DEPENDS ${doc}/changelog.Debian VERBATIM)
  add_custom_target(dravlin_changelog_${component} ALL DEPENDS ${doc}/changelog.Debian.gz)
  add_dependencies(packaged dravlin_changelog_${component})
  install(FILES copyright ${doc}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  # What lintian says that does not apply to packages built outside Debian's archive.
  install(FILES lintian/${package} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          COMPONENT ${component})
endforeach()

include(CPack)

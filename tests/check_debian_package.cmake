# Builds the Debian package of a build directory with CPack and checks what it holds and what it
# depends on. Run as a CTest test:
#   cmake -D CPACK=... -D DPKG_DEB=... -D BUILD_DIR=... -D OUT_DIR=... -D APP_ID=... -D VERSION=...
#         [-D LINTIAN=...] -P check_debian_package.cmake
# With LINTIAN (the path of lintian, which may be empty when it is not installed) the package
# must also pass `lintian --pedantic` without an error or a warning.

foreach(var CPACK DPKG_DEB BUILD_DIR OUT_DIR APP_ID VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} not given")
    endif()
endforeach()

set(failures "")
macro(fail message)
    list(APPEND failures "${message}")
endmacro()

file(REMOVE_RECURSE "${OUT_DIR}")
execute_process(
    COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${OUT_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed (${result}):\n${output}")
endif()
file(GLOB packages "${OUT_DIR}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${OUT_DIR}, found: ${packages}")
endif()
set(package "${packages}")
message(STATUS "Package: ${package}")

# Files: exactly the program and the recordings tool, their manual pages, the desktop
# integration and the documentation
# Debian asks for (copyright, changelog) with the font licence; anything else
# (a library, a header, a test) would be a stray install rule.
execute_process(COMMAND "${DPKG_DEB}" --contents "${package}"
    RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --contents failed: ${error}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(files "")
foreach(line IN LISTS lines)
    # "-rw-r--r-- root/root  520 2024-01-01 00:00 ./usr/share/..."; directories end in "/".
    if(line MATCHES "^[-l][^ ]+ .* \\./(.*[^/])$")
        list(APPEND files "/${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT files)

set(expected_files
    /usr/bin/tavlin
    /usr/bin/tavlin-recordings
    /usr/share/man/man1/tavlin-recordings.1.gz
    /usr/share/applications/${APP_ID}.desktop
    /usr/share/doc/tavlin/LICENSE-DejaVu.txt
    /usr/share/doc/tavlin/changelog.gz
    /usr/share/doc/tavlin/copyright
    /usr/share/man/man1/tavlin.1.gz
    /usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg
    /usr/share/metainfo/${APP_ID}.metainfo.xml)
foreach(size 16 24 32 48 64 128 256 512)
    list(APPEND expected_files /usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
list(SORT expected_files)
if(NOT files STREQUAL expected_files)
    list(JOIN files "\n    " got)
    list(JOIN expected_files "\n    " want)
    fail("files differ:\n  got\n    ${got}\n  expected\n    ${want}")
endif()
foreach(program tavlin tavlin-recordings)
    if(NOT listing MATCHES "-rwxr-xr-x [^\n]* \\./usr/bin/${program}\n")
        fail("/usr/bin/${program} is not executable")
    endif()
endforeach()

# Control fields.
foreach(field Package Version Architecture Depends)
    execute_process(COMMAND "${DPKG_DEB}" --field "${package}" ${field}
        RESULT_VARIABLE result OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(control_${field} "${value}")
endforeach()
message(STATUS "Depends: ${control_Depends}")
if(NOT control_Package STREQUAL "tavlin")
    fail("Package is '${control_Package}'")
endif()
if(NOT control_Version STREQUAL VERSION)
    fail("Version is '${control_Version}', not ${VERSION}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT control_Architecture STREQUAL arch)
    fail("Architecture is '${control_Architecture}', not ${arch}")
endif()

# Depends: the Qt runtime packages behind the libraries the program links, each with a minimum
# version, plus the platform plugins and Qt's catalogues it loads at run time; no other Qt
# package and no
# development package. Builds that keep every linked library (the sanitizer build does) also
# name the OpenGL library under the OpenGL widgets; other libraries, e.g. a sanitizer's
# runtime, come and go with the build type.
string(REPLACE ", " ";" depends "${control_Depends}")
set(qt_names "")
foreach(entry IN LISTS depends)
    string(REGEX MATCH "^[^ ]+" name "${entry}")
    if(name MATCHES "-dev$")
        fail("depends on a development package: ${entry}")
    endif()
    if(name MATCHES "qt6")
        list(APPEND qt_names "${name}")
        if(name MATCHES "^libqt6" AND NOT entry MATCHES "^[^ ]+ \\(>= 6\\.[0-9.]+\\)$")
            fail("no minimum Qt version in '${entry}'")
        endif()
    endif()
endforeach()
list(REMOVE_ITEM qt_names libqt6opengl6)
list(SORT qt_names)
set(expected_qt libqt6charts6 libqt6core6 libqt6gui6 libqt6openglwidgets6 libqt6serialport6
    libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n)
if(NOT qt_names STREQUAL expected_qt)
    list(JOIN qt_names " " got)
    list(JOIN expected_qt " " want)
    fail("Qt dependencies differ:\n  got      ${got}\n  expected ${want}")
endif()
foreach(base libc6 libstdc\\+\\+6)
    if(NOT ";${depends};" MATCHES ";${base} \\(>=")
        fail("no versioned dependency on ${base}")
    endif()
endforeach()

# The desktop entry, its icon and the AppStream description must name each other.
set(tree "${OUT_DIR}/tree")
execute_process(COMMAND "${DPKG_DEB}" --extract "${package}" "${tree}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb --extract failed")
endif()
file(READ "${tree}/usr/share/applications/${APP_ID}.desktop" desktop)
file(READ "${tree}/usr/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
string(FIND "${desktop}" "\nExec=tavlin\n" at)
if(at EQUAL -1)
    fail("the desktop entry does not start tavlin")
endif()
string(FIND "${desktop}" "\nIcon=${APP_ID}\n" at)
if(at EQUAL -1)
    fail("the desktop entry's icon is not ${APP_ID}")
endif()
foreach(text "<id>${APP_ID}</id>" "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
             "<binary>tavlin</binary>")
    string(FIND "${metainfo}" "${text}" at)
    if(at EQUAL -1)
        fail("the AppStream description lacks ${text}")
    endif()
endforeach()

# The tags lintian finds. Informational and pedantic ones are shown; an error or a warning
# fails. A tag kept on purpose is overridden in the package, with the reason beside it.
if(LINTIAN)
    execute_process(COMMAND "${LINTIAN}" --pedantic --display-info --show-overrides "${package}"
        RESULT_VARIABLE result OUTPUT_VARIABLE findings ERROR_VARIABLE lintian_errors)
    if(findings)
        message(STATUS "lintian --pedantic:\n${findings}")
    endif()
    if(findings MATCHES "(^|\n)[EW]: ")
        fail("lintian reports errors or warnings:\n${findings}")
    endif()
    if(NOT result EQUAL 0 AND NOT findings)
        fail("lintian failed (${result}): ${lintian_errors}")
    endif()
else()
    message(STATUS "lintian is not installed: the package's tags are not checked")
endif()

if(failures)
    string(REPLACE ";" "\n" text "${failures}")
    message(FATAL_ERROR "Debian package ${package}:\n${text}")
endif()
list(JOIN files "\n  " listed)
message(STATUS "Files:\n  ${listed}")

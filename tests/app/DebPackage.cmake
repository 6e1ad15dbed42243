# cmake -DCPACK=exe -DCONFIG=CPackConfig.cmake -DWORK=dir -DAPP_ID=id -DVERSION=v -DARCH=debian-arch
#       -DCXX_RUNTIME=regex -P DebPackage.cmake
# Makes the .deb into WORK (emptied first) and reads it back without installing it: its name,
# version and architecture, a Depends line worked out from the linked libraries (CXX_RUNTIME: the
# C++ standard library's package), and the files a desktop needs.
foreach(var CPACK CONFIG WORK APP_ID VERSION ARCH CXX_RUNTIME)
  if(NOT ${var})
    message(FATAL_ERROR "give ${var}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK} --config ${CONFIG}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed (exit ${rc}):\n${out}")
endif()
file(GLOB debs ${WORK}/*.deb)
list(LENGTH debs n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "cpack made ${n} .deb files in ${WORK}, wanted one:\n${out}")
endif()

execute_process(COMMAND dpkg-deb -I ${debs} RESULT_VARIABLE rc OUTPUT_VARIABLE info ERROR_VARIABLE info)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -I ${debs}:\n${info}")
endif()
foreach(want "\n Package: rebound\n" "\n Version: ${VERSION}\n" "\n Architecture: ${ARCH}\n" "\n Section: games\n")
  string(FIND "${info}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package's control has no line \"${want}\":\n${info}")
  endif()
endforeach()
string(REGEX MATCH "\n Depends: [^\n]*" depends "${info}")
# Each of these comes only from dpkg-shlibdeps reading the binary, never from a hand-kept list.
foreach(lib libsdl2-2.0-0 libsdl2-ttf-2.0-0 libopenal1 libcurl4 libssl3 libzip4 libc6 "${CXX_RUNTIME}")
  if(NOT depends MATCHES "[ ,]${lib} \\(>= [^)]+\\)")
    message(FATAL_ERROR "the package's Depends lacks a versioned ${lib}:${depends}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -c ${debs} RESULT_VARIABLE rc OUTPUT_VARIABLE files ERROR_VARIABLE files)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -c ${debs}:\n${files}")
endif()
foreach(path
    usr/bin/rebound usr/share/rebound/assets.zip
    usr/share/applications/${APP_ID}.desktop usr/share/metainfo/${APP_ID}.metainfo.xml
    usr/share/icons/hicolor/16x16/apps/${APP_ID}.png usr/share/icons/hicolor/256x256/apps/${APP_ID}.png
    usr/share/rebound/screenshots/title.png)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${path}")
  if(NOT files MATCHES " \\./${pattern}\n")
    message(FATAL_ERROR "the package lacks /${path}:\n${files}")
  endif()
endforeach()
# Everything lives under /usr: nothing of the build machine's folders leaks into the package.
string(REGEX MATCHALL " \\./[^\n]*" entries "${files}")
list(FILTER entries EXCLUDE REGEX "^ \\./(usr/.*)?$")
if(entries)
  message(FATAL_ERROR "the package holds files outside /usr:${entries}")
endif()

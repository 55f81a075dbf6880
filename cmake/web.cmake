# The browser site, built with the emscripten toolchain (the "web" preset):
# site/ holds index.html, host.js, page.css, favicon.svg, sw.js and app.webmanifest (offline play), the game (latchkey.js, .wasm,
# .data with what the title needs of the scene, preloaded at /scene; scene/
# with its other pictures and sounds, fetched after the title shows) and
# manifest.json (the sizes the page's progress bar counts); probe/ holds the backend probe that the
# browser test plays on its own small scene; gallery/ the game on the puzzle
# gallery.
set(LATCHKEY_WEB_SCENE "${CMAKE_SOURCE_DIR}/scenes/demo" CACHE PATH "Scene folder the browser site preloads")
set(LATCHKEY_WEB_SETTINGS "" CACHE FILEPATH "Settings file the browser site preloads (optional)")
# The desktop program (build/latchkey), run at build time to find the
# pictures a scene's first frames draw; without it the whole scene is
# packaged with the engine.
set(LATCHKEY_HOST_PROGRAM "" CACHE FILEPATH "Host latchkey program that lists a scene's first-frame pictures")
# The browser has no fonts of its own for the game: this one ships in the site
# (at /fonts/default.ttf) for text that names none and the engine's dialogs.
set(LATCHKEY_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
    "Default font the browser site ships")
find_program(LATCHKEY_PYTHON3 python3 REQUIRED)

add_library(latchkey_web_backend STATIC ${RENDER_SOURCES} ${WEB_BACKEND_SOURCES} ${DEVICE_STANDIN_SOURCES})
target_link_libraries(latchkey_web_backend PUBLIC latchkey_platform PRIVATE latchkey_header_libs)

set(WEB_EXPORTS _main,_lk_web_storage_ready,_lk_web_page_message,_lk_web_portal_call,_lk_web_node_info,_lk_web_flag,_lk_web_file_arrived,_lk_web_file_failed,_malloc,_free)
# The page is the only place the game runs (no worker, no Node.js), and the
# smaller allocator is enough for a game that allocates little per frame.
set(WEB_LINK_OPTIONS -sMAX_WEBGL_VERSION=1 -lGL -lidbfs.js -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0
    -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sEXPORTED_FUNCTIONS=${WEB_EXPORTS}
    -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
    -sENVIRONMENT=web -sMALLOC=emmalloc)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  list(APPEND WEB_LINK_OPTIONS -sASSERTIONS=2)
endif()
# The linker's last step drops the code the page never calls but optimises
# no more after it; one more size pass over the result takes what that left.
# The module uses WebAssembly 1.0 and its exceptions, nothing else.
set(WEB_WASM_OPT_COMMAND)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  find_program(LATCHKEY_WASM_OPT wasm-opt REQUIRED)
  set(WEB_WASM_OPT_COMMAND ${LATCHKEY_WASM_OPT} --mvp-features --enable-exception-handling -Oz
      --low-memory-unused --zero-filled-memory)
endif()

# One browser program: its main source, the folder it is written to, the scene it preloads;
# STREAM: a program that fetches the pictures and sounds its title does not draw after it shows.
function(latchkey_web_program target main_source out_dir scene_dir)
  if(NOT EXISTS "${scene_dir}/scene.json")
    message(FATAL_ERROR "browser site: no scene.json in '${scene_dir}'")
  endif()
  add_executable(${target} ${main_source})
  target_link_libraries(${target} PRIVATE latchkey_game latchkey_web_backend latchkey_header_libs)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME latchkey SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY "${out_dir}")
  # The package holds what the title's first frames need; the scene's other
  # pictures and its sounds go to ${out_dir}/scene, which the page fetches
  # while the title shows (tools/web_manifest.py pack; the host program
  # tells which pictures the first frames draw). The art's sources, the
  # scene's notes and its local feeds are not needed at run time.
  file(GLOB_RECURSE scene_files CONFIGURE_DEPENDS "${scene_dir}/*")
  set(pack "${CMAKE_BINARY_DIR}/pack/${target}")
  if(LATCHKEY_HOST_PROGRAM AND "STREAM" IN_LIST ARGN)
    add_custom_command(OUTPUT "${pack}/assets.json"
                       COMMAND ${LATCHKEY_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web_manifest.py assets
                               "${LATCHKEY_HOST_PROGRAM}" "${scene_dir}" "${pack}/assets.json" "${LATCHKEY_WEB_SETTINGS}"
                       DEPENDS ${scene_files} "${LATCHKEY_HOST_PROGRAM}" ${CMAKE_SOURCE_DIR}/tools/web_manifest.py
                       COMMENT "Finding the pictures the first frames of ${scene_dir} draw" VERBATIM)
    set(assets_json "${pack}/assets.json")
    set(assets_depends "${pack}/assets.json")
  else()
    set(assets_json "-")
    set(assets_depends)
  endif()
  add_custom_command(OUTPUT "${pack}/stream.json"
                     COMMAND ${LATCHKEY_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web_manifest.py pack "${scene_dir}"
                             "${assets_json}" "${pack}" "${out_dir}"
                     DEPENDS ${scene_files} ${CMAKE_SOURCE_DIR}/tools/web_manifest.py
                             ${assets_depends}
                     COMMENT "Packaging ${scene_dir}" VERBATIM)
  add_custom_target(${target}_pack DEPENDS "${pack}/stream.json")
  add_dependencies(${target} ${target}_pack)
  set(preload "SHELL:--preload-file '${pack}/scene@/scene'" "SHELL:--preload-file '${pack}/stream.json@/stream.json'")
  # Fails the build when some text of the scene would have no font.
  set(font_inputs "${scene_dir}/scene.json" ${CMAKE_SOURCE_DIR}/tools/web_fonts.py)
  foreach(input "${LATCHKEY_WEB_FONT}" "${LATCHKEY_WEB_SETTINGS}")
    if(input AND EXISTS "${input}")
      list(APPEND font_inputs "${input}")
    endif()
  endforeach()
  set(font "${CMAKE_BINARY_DIR}/fonts/${target}/default.ttf")
  add_custom_command(OUTPUT "${font}"
                     COMMAND ${LATCHKEY_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web_fonts.py "${scene_dir}"
                             "${LATCHKEY_WEB_FONT}" "${font}" "${LATCHKEY_WEB_SETTINGS}"
                     DEPENDS ${font_inputs}
                     COMMENT "Checking the fonts of ${scene_dir}" VERBATIM)
  add_custom_target(${target}_font DEPENDS "${font}")
  add_dependencies(${target} ${target}_font)
  list(APPEND preload "SHELL:--preload-file '${font}@/fonts/default.ttf'")
  # The page's own files are copied beside the program after each link: a
  # change to one of them links again.
  file(GLOB page_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
  set(depends ${scene_files} "${font}" "${pack}/stream.json" ${page_files})
  if(LATCHKEY_WEB_SETTINGS)
    list(APPEND preload "SHELL:--preload-file '${LATCHKEY_WEB_SETTINGS}@/settings.json'")
    list(APPEND depends "${LATCHKEY_WEB_SETTINGS}")
  endif()
  target_link_options(${target} PRIVATE ${WEB_LINK_OPTIONS} ${preload})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${depends})
  set(optimize_wasm)
  if(WEB_WASM_OPT_COMMAND)
    set(optimize_wasm COMMAND ${WEB_WASM_OPT_COMMAND} "${out_dir}/latchkey.wasm" -o "${out_dir}/latchkey.wasm")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
                     ${optimize_wasm}
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html
                             ${CMAKE_SOURCE_DIR}/web/host.js ${CMAKE_SOURCE_DIR}/web/page.css
                             ${CMAKE_SOURCE_DIR}/web/favicon.svg ${CMAKE_SOURCE_DIR}/web/sw.js
                             ${CMAKE_SOURCE_DIR}/web/app.webmanifest "${out_dir}/"
                     COMMAND ${LATCHKEY_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web_manifest.py sizes "${out_dir}"
                             latchkey.wasm latchkey.data
                     VERBATIM)
endfunction()

latchkey_web_program(latchkey_web app/web_main.cpp "${CMAKE_BINARY_DIR}/site" "${LATCHKEY_WEB_SCENE}" STREAM)
latchkey_web_program(latchkey_web_probe tests/web/backend_probe.cpp "${CMAKE_BINARY_DIR}/probe"
                     "${CMAKE_SOURCE_DIR}/tests/web/fixture")
# The puzzle gallery's site, which the browser test plays beside the demo's.
latchkey_web_program(latchkey_web_gallery app/web_main.cpp "${CMAKE_BINARY_DIR}/gallery"
                     "${CMAKE_SOURCE_DIR}/scenes/gallery" STREAM)

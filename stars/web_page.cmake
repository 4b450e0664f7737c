# The star field's web page: stars.js and stars.wasm beside index.html in
# build/web/site; the page runs stars.js as its worker. ASYNCIFY lets the frame
# loop keep its shape: each sleep of the paced display hands control back to
# the browser. No file system, no ports of emscripten's (nothing is fetched at
# build time). Optimised for speed: the program's work is the tab's CPU, and
# at -O2 the page is still under 50 kB.
set(KD_SITE_DIR ${CMAKE_BINARY_DIR}/site)
add_executable(stars web_main.cpp)
target_link_libraries(stars PRIVATE stars_core platform_web)
set_target_properties(stars PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KD_SITE_DIR} SUFFIX .js)
target_compile_options(stars_core PRIVATE -O2)
target_link_options(stars PRIVATE -O2 -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=0 -sENVIRONMENT=worker
                    -sFILESYSTEM=0 -sASSERTIONS=0 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
                    -sINCOMING_MODULE_JS_API=[] -sTEXTDECODER=2)
# The page and its files (everything in stars/web) beside stars.js and
# stars.wasm, each copied again whenever it changes.
file(GLOB KD_PAGE_FILES RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/web CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/web/*)
foreach(page_file IN LISTS KD_PAGE_FILES)
  configure_file(web/${page_file} ${KD_SITE_DIR}/${page_file} COPYONLY)
endforeach()
# Precompressed copies beside the text and WebAssembly files (name.gz, and
# name.br when brotli is there), so that scripts/serve-web.py and a static host
# (nginx's gzip_static, for one) send them without compressing on each request.
# gzip -n leaves out the name and time, so that the same input gives the same
# bytes. Already compressed formats (PNG, ...) are left alone.
find_program(KD_GZIP gzip REQUIRED)
find_program(KD_BROTLI brotli)
if(NOT KD_BROTLI)
  message(STATUS "brotli not found: the web page gets .gz copies only")
endif()
set(KD_COMPRESSED_FILES)
set(KD_COMPRESSIBLE_FILES)
foreach(page_file IN LISTS KD_PAGE_FILES)
  if(page_file MATCHES "\\.(html|js|mjs|css|svg|json|webmanifest|txt|wasm)$")
    list(APPEND KD_COMPRESSIBLE_FILES ${page_file})
  endif()
endforeach()
list(REMOVE_ITEM KD_COMPRESSIBLE_FILES stars.js stars.wasm)
foreach(page_file IN LISTS KD_COMPRESSIBLE_FILES ITEMS stars.js stars.wasm)
  set(source ${KD_SITE_DIR}/${page_file})
  # stars.wasm comes with stars.js, the link's one known output: naming the
  # .wasm itself as an input would leave Ninja with no rule for it.
  if(page_file STREQUAL "stars.js" OR page_file STREQUAL "stars.wasm")
    set(depends stars $<TARGET_FILE:stars>)
  else()
    set(depends ${CMAKE_CURRENT_SOURCE_DIR}/web/${page_file} ${source})
  endif()
  set(commands COMMAND ${KD_GZIP} -9 -n -k -f ${source})
  set(outputs ${source}.gz)
  if(KD_BROTLI)
    list(APPEND commands COMMAND ${KD_BROTLI} -q 11 -k -f ${source})
    list(APPEND outputs ${source}.br)
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${depends}
                     COMMENT "Compressing ${page_file}" VERBATIM)
  list(APPEND KD_COMPRESSED_FILES ${outputs})
endforeach()
add_custom_target(stars_site_compressed ALL DEPENDS ${KD_COMPRESSED_FILES})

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

# The browser version: the game's entry point (src/app/main) linked for the page. `make web`
# puts index.html, index.js, index.wasm and index.data (the game's data and
# the fonts) in ${CMAKE_BINARY_DIR}/page, a folder for any static web server.
set(TUMBAROO_PAGE_DIR "${CMAKE_BINARY_DIR}/page")
set(TUMBAROO_WEB_FONTS "/usr/share/fonts/truetype/liberation" CACHE PATH
    "Where the Liberation fonts the page carries are")
set(TUMBAROO_SHELL "${CMAKE_SOURCE_DIR}/web/shell.html")
set(fonts)
foreach(face Mono-Regular Mono-Bold Mono-Italic Mono-BoldItalic Sans-Regular Sans-Bold Sans-Italic
             Sans-BoldItalic)
    list(APPEND fonts
         "SHELL:--preload-file ${TUMBAROO_WEB_FONTS}/Liberation${face}.ttf@/fonts/Liberation${face}.ttf")
endforeach()
target_link_options(tumbaroo PRIVATE
    # The game's loop, its boxes and its waits give the page back to the
    # browser and are resumed by it.
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sEXIT_RUNTIME=1 -lidbfs.js -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,callMain
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=tumbaroo_page_deps
    -sMINIFY_HTML=0 "SHELL:--shell-file ${TUMBAROO_SHELL}"
    "SHELL:--preload-file ${TUMBAROO_WEB_DATA}@/data"
    ${fonts})
set_target_properties(tumbaroo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TUMBAROO_PAGE_DIR}
                      OUTPUT_NAME index SUFFIX ".html"
                      LINK_DEPENDS "${TUMBAROO_SHELL};${CMAKE_SOURCE_DIR}/web/library.js;${CMAKE_SOURCE_DIR}/web/page.js;${CMAKE_SOURCE_DIR}/web/page.css;${TUMBAROO_WEB_DATA}/.generated")
add_custom_command(TARGET tumbaroo POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/page.css
                           ${CMAKE_SOURCE_DIR}/web/page.js ${TUMBAROO_PAGE_DIR}/)

# Rasterises one SVG to PNG at the multiple its root's data-scale asks for (default 1).
#   cmake -DRSVG=... -DSVG=in.svg -DPNG=out.png -P rasterize_svg.cmake
file(READ "${SVG}" head LIMIT 8192)
set(zoom 1)
if(head MATCHES "<svg[^>]*>")
  set(root_tag "${CMAKE_MATCH_0}")
  if(root_tag MATCHES "data-scale[ \t\r\n]*=[ \t\r\n]*[\"']([0-9.]+)[\"']")
    set(zoom "${CMAKE_MATCH_1}")
  endif()
endif()
get_filename_component(out_dir "${PNG}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
execute_process(COMMAND "${RSVG}" --zoom "${zoom}" --format png --output "${PNG}.tmp" "${SVG}"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE "${PNG}.tmp")
  message(FATAL_ERROR "rsvg-convert could not draw ${SVG}: ${err}")
endif()
file(RENAME "${PNG}.tmp" "${PNG}")

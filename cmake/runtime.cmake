# The C++ runtime goes into the Linux programs themselves: a program starts without loading libstdc++,
# libgcc_s and libm (most of the dynamic loader's work at each start), and needs of the system only the C
# library and the few libraries it really calls. Only what a program uses is linked in, and only the
# libraries whose functions it calls stay needed. The sanitizers bring their own runtime and keep the
# shared one.
set(vandrel_cxx_runtime shared)
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(vandrel_cxx_runtime static)
  foreach(program vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv)
    if(TARGET ${program})
      target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed)
    endif()
  endforeach()
endif()

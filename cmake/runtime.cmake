# No Linux program loads the C++ runtime: a program starts without loading libstdc++, libgcc_s and libm
# (most of the dynamic loader's work at each start), and needs of the system only the C library and the few
# libraries it really calls. Built without exceptions, the catalogue programs take nothing of the runtime;
# vandrel-csv takes in only what it uses (the conversions of prices, which bring the exception handling
# with them). Only the libraries whose functions a program calls stay needed. The sanitizers bring their
# own runtime and keep the shared one.
set(vandrel_cxx_runtime shared)
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(vandrel_cxx_runtime static)
  foreach(program vandrel ostrel pellory brinnet vandrel-passwd vandrel-csv)
    if(TARGET ${program})
      target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed)
    endif()
  endforeach()
endif()

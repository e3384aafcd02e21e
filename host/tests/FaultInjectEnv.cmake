# The sanitizer's check that it is linked first, which the preloaded fault
# injector breaks, turned off for the programs a fault test starts.
function(fault_inject_env)
  if(DEFINED ENV{ASAN_OPTIONS} AND NOT "$ENV{ASAN_OPTIONS}" STREQUAL "")
    set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:verify_asan_link_order=0")
  else()
    set(ENV{ASAN_OPTIONS} "verify_asan_link_order=0")
  endif()
endfunction()

# Tests of real windows, each in a virtual X server of its own (xvfb-run).
# The server does not reset when its last client leaves: a program that
# connects while it resets (the next step of a script, right after the one
# before closed) can be refused, and every reset costs some 80 ms.
find_program(XVFB_RUN xvfb-run)

# kivo_add_display_test(NAME [SCREEN WxHxDEPTH] [TIMEOUT SECONDS] [LABELS L...] COMMAND ...)
# Without xvfb-run the test reports its skip (exit 77), as the programs do
# without a tool they need.
function(kivo_add_display_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCREEN;TIMEOUT" "LABELS;COMMAND")
  if(NOT arg_SCREEN)
    set(arg_SCREEN 1280x1024x24)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  if(NOT arg_LABELS)
    set(arg_LABELS gtk)
  endif()
  if(XVFB_RUN)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-noreset -screen 0 ${arg_SCREEN}" ${arg_COMMAND})
  else()
    add_test(NAME ${name} COMMAND sh -c "echo 'xvfb-run not found: skipped'; exit 77")
  endif()
  # xvfb-run -a can hand two servers starting at once the same display: one
  # at a time. GTK keeps caches for the life of the process: no leak report.
  set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}" TIMEOUT ${arg_TIMEOUT} SKIP_RETURN_CODE 77
    RESOURCE_LOCK xvfb ENVIRONMENT "GSETTINGS_BACKEND=memory;NO_AT_BRIDGE=1;ASAN_OPTIONS=detect_leaks=0")
endfunction()

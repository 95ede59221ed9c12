# VORTIQ_SANITIZE builds everything instrumented:
#   address  AddressSanitizer (leak detection included) + UndefinedBehaviorSanitizer
#   thread   ThreadSanitizer
# ON is taken as address. Qt, Mesa and the other system libraries are not
# instrumented; tests/sanitizers holds the suppressions for what they do
# inside, and the tests run with them (vortiq_set_test_limits).
set(VORTIQ_SANITIZE OFF CACHE STRING "Sanitizers to build with: OFF, address (ASan + UBSan) or thread (TSan)")
set_property(CACHE VORTIQ_SANITIZE PROPERTY STRINGS OFF address thread)

set(VORTIQ_SANITIZER_DIR ${PROJECT_SOURCE_DIR}/tests/sanitizers)
# Instrumented tests run 2-10 times slower than the Release build's; the time
# limits of every kind of test are multiplied by this.
set(VORTIQ_TEST_TIME_FACTOR 1)
set(VORTIQ_SANITIZER_ENVIRONMENT)

if(VORTIQ_SANITIZE STREQUAL "thread")
  set(sanitizer_flags -fsanitize=thread)
  set(VORTIQ_TEST_TIME_FACTOR 10)
  # ignore_noninstrumented_modules: Qt, Mesa and GLib synchronise their own
  # threads through futexes and atomics that ThreadSanitizer cannot see, so the
  # malloc, free and memcpy they call on memory they hand between those threads
  # looked like races (Qt's D-Bus thread at exit, its posted events, Mesa's
  # mutexes). Those calls now count only when our code makes them; every access
  # of our own code is still checked, across Qt's event loop too.
  # die_after_fork=0: QProcess starts the tests' helpers (ffprobe, Pillow) with
  # a vfork-style clone that shares our memory; after one, ThreadSanitizer
  # stopped the window's recording test at its next new thread as if it were a
  # forked child. Races of our code after such a start are still reported.
  set(VORTIQ_SANITIZER_ENVIRONMENT
    "TSAN_OPTIONS=second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0:suppressions=${VORTIQ_SANITIZER_DIR}/tsan.supp")
elseif(VORTIQ_SANITIZE MATCHES "^(address|ON)$")
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
  set(VORTIQ_TEST_TIME_FACTOR 10)
  set(VORTIQ_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1"
    "LSAN_OPTIONS=suppressions=${VORTIQ_SANITIZER_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
elseif(VORTIQ_SANITIZE)
  message(FATAL_ERROR "VORTIQ_SANITIZE is '${VORTIQ_SANITIZE}'; accepted: OFF, address, thread")
endif()

if(sanitizer_flags)
  add_compile_options(${sanitizer_flags} -fno-omit-frame-pointer)
  add_link_options(${sanitizer_flags})
  # Debug keeps the assertions; -O1 in the builds with the Qt code because
  # unoptimised instrumented code made the encoder and integrator tests crawl,
  # and the reports still point at the right lines. The quick Qt-free build
  # stays unoptimised: at -O1 GCC 12 warns falsely inside std::vector (a
  # resize it cannot bound), and warnings are errors there.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND VORTIQ_QT)
    add_compile_options(-O1)
  endif()
  add_library(vortiq_sanitizer_support OBJECT ${VORTIQ_SANITIZER_DIR}/KeepLibrariesLoaded.cpp)
endif()

# vortiq_sanitizer_support(<executable>)
#   Links what every program of a sanitizer build needs (nothing otherwise).
function(vortiq_sanitizer_support target)
  if(TARGET vortiq_sanitizer_support)
    target_link_libraries(${target} PRIVATE vortiq_sanitizer_support)
  endif()
endfunction()

if(SARVANE_SANITIZE)
  set(sarvane_sanitize_flags -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                             -fno-omit-frame-pointer)
  add_compile_options(${sarvane_sanitize_flags})
  add_link_options(${sarvane_sanitize_flags})
endif()

# Fuzzing builds: coverage feedback from every target, so that libFuzzer
# sees into the library and not only the fuzz entry point.
if(SARVANE_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The thread sanitizer, which cannot be combined with the address sanitizer:
# a build of its own for the tests that run threads.
option(SARVANE_THREAD_SANITIZE "Build everything with the thread sanitizer" OFF)
if(SARVANE_THREAD_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

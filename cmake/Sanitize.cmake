if(SARVANE_SANITIZE)
  set(sarvane_sanitize_flags -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                             -fno-omit-frame-pointer)
  add_compile_options(${sarvane_sanitize_flags})
  add_link_options(${sarvane_sanitize_flags})
endif()

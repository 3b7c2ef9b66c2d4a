# ZM_SANITIZE=address,undefined or ZM_SANITIZE=thread applies to every target.
if(ZM_SANITIZE)
  add_compile_options(-fsanitize=${ZM_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${ZM_SANITIZE})
  # Line tables are all a sanitizer's report needs; full debug information
  # doubles the objects and the link time.
  add_compile_options(-g1)
endif()

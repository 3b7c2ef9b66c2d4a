# Debian's hardening flags (dpkg-buildflags with hardening=+all) for the
# programs the package ships and for everything built beside them. The
# sanitizer builds instrument memory themselves and go without.
option(ZM_HARDENING "Build with Debian's hardening flags" ON)
if(ZM_HARDENING AND NOT ZM_SANITIZE)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

#pragma once
// The mail-script writer the statistics mail goes through.
#if __has_include("config/mail_script_file.h")
#include "config/mail_script_file.h"
#else
#include "driver/mail_script_file.h"
#endif

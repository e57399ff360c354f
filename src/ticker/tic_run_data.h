#pragma once
// The run-data record whose serial names new TIC files.
#if __has_include("config/run_data.h")
#include "config/run_data.h"
#else
#include "driver/run_data.h"
#endif

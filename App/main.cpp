// SPDX-License-Identifier: GPL-3.0-or-later
// The norvel executable.
#include "App/app/NorvelApplication.h"

int main(int argc, char** argv) { return nv::NorvelApplication::run(argc, argv); }

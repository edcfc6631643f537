/*
 * Passes the command line to run_application and exits with its result.
 */
#include "app/run_application.h"

int main(int argc, char** argv) { return vorn::app::run_application(argc, argv); }

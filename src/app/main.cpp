
/*
 * Hands the command line to run and exits with its status.
 */
#include "app/run.hpp"

int main(int argc, char** argv) { return cb::app::run(argc, argv); }

/*
 * Hands the command line to RunKivb and returns its exit code.
 */
#include "app/forms/runkivb.h"

int main(int argc, char **argv)
{
    return kiv::RunKivb(argc, argv);
}

/*
 * Hands the process to startup::main and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return startup::main(argc, argv);
}

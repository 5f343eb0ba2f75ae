// Orlenby Update: the web update tool started by Quibrel Vextane.
#include "updatetool/UpdateToolMain.h"

int main(int argc, char** argv)
{
    return UpdateToolMain(argc, argv);
}

// Listcheck: checks installed files against a .xfl list.
#include "CListcheckApp.h"
#include "CListcheckWindow.h"

int main(int argc, char** argv)
{
    return CListcheckApp::InitInstance(argc, argv, RunListcheckWindow);
}

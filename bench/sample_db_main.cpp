#include "sample_database.h"

int main() { return 1; }

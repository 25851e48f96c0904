// zeb_s: the timed forty-question test.
#include "test/test_mode.h"

int main() { zeb::test_mode::run(); }

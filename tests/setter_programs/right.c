/* The reference answer, as a setter writes it. */
#include "answer_right.h"

int main(void)
{
    return answer_right();
}

// A few books the dialogue tests type, store and expect to see.
#pragma once

#include "dialogue_session.h"

inline const book alpha{"Alpha", "Ann", 42, "PressA", "2001-05", "35.5", 35.5, "35.500000"};
inline const book beta{"Beta", "Bob", 7, "PressB", "2002", "12", 12, "12.000000"};
inline const book gamma_book{"Gamma", "Cy", -7, "PressC", "1999", "3.55e1", 35.5, "35.500000"};
inline const book delta{"Delta", "Ann", 12345, "PressD", "2010", ".25", 0.25, "0.250000"};
inline const book chinese{"红楼梦", "曹雪芹", 1, "人民文学出版社", "1982年", "59.7", 59.7, "59.700000"};

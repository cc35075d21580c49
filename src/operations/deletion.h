// Deletion: find a book by title or author, confirm, mark it deleted; one book per cycle.
#pragma once

// The deletion dialogue. A confirmed book gets flag3 0 and keeps its slot; `count` stays. Returns when the
// user types 0 at "输入0返回菜单", or when the input ends (what was confirmed stays deleted).
void delete_books();

// The deletion dialogue, then the table written with save(count).
void Delete_list();

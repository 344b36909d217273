#pragma once

class QLineEdit;

// Limits an edit field to maxBytes bytes of its GBK form (a 16-byte field holds 8 Chinese
// characters): typed or pasted text beyond the limit is cut on a character boundary.
void LimitGbkLength(QLineEdit* edit, int maxBytes);

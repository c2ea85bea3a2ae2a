// "pdfﾌｧｲﾙ転送(&P)": copies PDF outputs from the PDF folder (fileCopyDir item
// 24) into the PDF transfer folder (item 27).
#pragma once

// "全て(&A)": every regular, not hidden file of the PDF folder, in name order.
void T8Click();
// "ﾌｧｲﾙ選択(&F)...": the PDF files the user picks.
void N39Click();

#pragma once
// What the document windows share and change besides the view settings: the
// answers the user told the windows' questions to remember, and the count of
// untitled documents. A plain value, kept by the window that holds the
// documents and handed to each document window by reference.

// A remembered answer is the result of the button chosen (mrOk, ...); 0
// asks the question.
struct TRememberedAnswers {
  int DiskWriteAccessWarning = 0;
  int AllowStreamResize = 0;
  int FilteredCopiedTextToClipboard = 0;
  int FilteredSelText = 0;
};

struct TDocumentWindowSettings {
  // Stored with the program's settings.
  TRememberedAnswers Answers;
  // The untitled documents made since the program started; the next one is
  // numbered one more. Never stored.
  int UntitledCount = 0;
};

#pragma once
// The preview window of labels (when "ViewEty.dat" is in the working folder): the label as it
// would print, shown modally; nothing goes to the printer.
namespace wg::labels {

// Makes the label outputs show previews in this window.
void installLabelPreview();

} // namespace wg::labels

#pragma once

#include "shell/frames/kivgbfr.h"

namespace kiv {

class TDataSource;

// A group-box frame over one data source, which its group box counts and filters; showing the
// frame opens it.
class TDBGroupBoxFrame : public TGroupBoxFrame
{
    KIV_CLASS(TDBGroupBoxFrame, TGroupBoxFrame)

public:
    static void describe(ClassBuilder<TDBGroupBoxFrame> &c);

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);

    void ViewFrameActionExecute(TObject *sender) override;

protected:
    using TGroupBoxFrame::TGroupBoxFrame;
};

} // namespace kiv

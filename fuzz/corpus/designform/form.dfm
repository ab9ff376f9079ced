object Form1: TForm1
  Left = 10
  Caption = 'Form1'
  OnCreate = FormCreate
  object Button1: TButton
    Caption = 'Go'
    OnClick = Button1Click
  end
  object Panel1: TPanel
    object Label1: TLabel
      Caption = 'x'
    end
  end
end

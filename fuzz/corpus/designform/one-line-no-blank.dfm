object DDDD:DDDDDDdDDDorq  end
